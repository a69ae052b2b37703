#pragma once
// The replacements an operation made in a text, in the order it made them:
// what a caller needs to make the same edits in another form of the text
// (the labelled bytes behind the characters an operation worked on).

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace text {

class EditLog {
public:
    // text[start, end) became `with`; positions are those of the text before
    // any edit, and each edit starts at or after the end of the one before.
    struct Edit {
        qsizetype start;
        qsizetype end;
        qsizetype withAt;  // where its new bytes lie in inserted()
        qsizetype withLength;
    };

    void replace(qsizetype start, qsizetype end, QByteArrayView with) {
        m_edits.push_back({start, end, m_inserted.size(), with.size()});
        m_inserted.append(with);
    }

    const std::vector<Edit>& edits() const { return m_edits; }
    QByteArrayView with(const Edit& edit) const {
        return QByteArrayView(m_inserted).sliced(edit.withAt, edit.withLength);
    }
    bool isEmpty() const { return m_edits.empty(); }
    void clear() {
        m_edits.clear();
        m_inserted.clear();
    }

private:
    std::vector<Edit> m_edits;
    QByteArray m_inserted;
};

}  // namespace text
