#pragma once
// Menu commands bound by item name.
//
// A menu command goes first to the window whose menu it was chosen in, then
// to the application; each is a MenuTarget. A target keeps its handlers in a
// MenuHandlers table, one row per item name, each a member function that
// returns true when it has handled the command. Handlers of items that carry an index take it as their
// argument.

#include <QString>

#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

class MenuTarget {
public:
    // Offers the command of the named item; true when handled.
    virtual bool handleMenu(const QString& itemName, int itemIndex) = 0;
    // Raised before a menu opens, so the target can bring the items' enabled
    // states up to date.
    virtual void Event_EnableMenuItems() {}

protected:
    ~MenuTarget() = default;
};

template <class Owner>
class MenuHandlers {
public:
    struct Row {
        Row(const char* itemName, bool (Owner::*handler)())
            : name(QString::fromLatin1(itemName)), call([handler](Owner& owner, int) { return (owner.*handler)(); }) {}
        Row(const char* itemName, bool (Owner::*handler)(int))
            : name(QString::fromLatin1(itemName)),
              call([handler](Owner& owner, int index) { return (owner.*handler)(index); }) {}

        QString name;
        std::function<bool(Owner&, int)> call;
    };

    MenuHandlers(std::initializer_list<Row> rows) : m_rows(rows) {}

    // Runs the handler bound to the item; false when none is.
    bool dispatch(Owner& owner, const QString& itemName, int itemIndex) const {
        for (const Row& row : m_rows) {
            if (row.name == itemName)
                return row.call(owner, itemIndex);
        }
        return false;
    }

private:
    std::vector<Row> m_rows;
};

}  // namespace platform
