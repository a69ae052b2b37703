#pragma once
// The application object: gives the shared state its start values before
// any window opens, writes the preferences when the program quits, and
// handles the menu commands that belong to the program as a whole.

#include "platform/menu.h"

#include <QObject>

class App : public QObject, public platform::MenuTarget {
    Q_OBJECT
public:
    // Sets the version data, makes the shared menu bar the application's
    // and binds the application's menu handlers.
    App();
    ~App() override;

    // The application object, or nullptr before it exists.
    static App* instance();

    // Run once before the main window exists.
    void Event_Open();
    // Run once when the program quits.
    void Event_Close();

    void Event_EnableMenuItems() override;
    bool handleMenu(const QString& itemName, int itemIndex) override;

    bool _about_menu_Action();
    bool _FilePreferences_Action();
    bool _WindowMainWindow_Action(int index);
    bool _HelpSite_Action();
    bool _WindowLog_Action(int index);
    bool _HelpServiceMenu_Action();
    bool _HelpManualMenu_Action(int index);
    bool _WindowHTMLView_Action(int index);
    bool _WindowMenu_Action(int index);

    // The program's pages on the web.
    static inline const QString HomePage = QStringLiteral("https://velorin.app/");
    static inline const QString SupportPage = QStringLiteral("https://velorin.app/support/");
    static inline const QString ManualPage = QStringLiteral("https://velorin.app/manual/");
};
