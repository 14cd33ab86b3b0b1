// The keys and the lists' menus, as the window's description lists them. A key gives the command
// bound to it where the focus is (a list's own keys only in that list), and only while the policy
// takes that command; a menu row is greyed whenever the policy would refuse it.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QShortcut>

#include "CheckMD5.h"

namespace {

constexpr TControl Lists[] = {TControl::NeedCheckFileList, TControl::FileResultList};

}  // namespace

void TMD5FormQt::setUpKeys() {
    QStringList bound;
    for (const TKeyBinding& key : Keys()) {
        const QString name = QLatin1String(key.key);
        // One shortcut per key, whatever its scopes: Qt would call two of them ambiguous.
        if (bound.contains(name)) continue;
        bound << name;
        auto* shortcut = new QShortcut(QKeySequence(name), this);
        shortcut->setObjectName(QStringLiteral("Key ") + name);
        connect(shortcut, &QShortcut::activated, this, [this, name] { keyPressed(name); });
        keys_.push_back(shortcut);
    }
}

void TMD5FormQt::keyPressed(const QString& key) {
    if (ending_) return;
    TKeyScope focus = TKeyScope::Window;
    if (const QWidget* focused = QApplication::focusWidget()) {
        for (const TList which : {TList::Files, TList::Results}) {
            QListView* shown = list(which);
            if (focused == shown || shown->isAncestorOf(focused)) {
                focus = which == TList::Files ? TKeyScope::FileList : TKeyScope::ResultList;
            }
        }
    }
    const TCommand command = CommandForKey(key.toStdString(), focus);
    if (command != TCommand::Count && policy_.enabled(command)) perform(command);
}

void TMD5FormQt::setUpMenus() {
    for (std::size_t i = 0; i < std::size(Lists); ++i) {
        const TControl which = Lists[i];
        auto* menu = new QMenu(this);
        menu->setObjectName(QLatin1String(ControlDescription(which).name) + QStringLiteral("Menu"));
        QActionGroup* choice = nullptr;
        addMenuRows(menu, which, MenuOf(which), choice);
        menus_[i] = menu;
        QWidget* shown = control(which);
        shown->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(shown, &QWidget::customContextMenuRequested, this,
                [this, which](const QPoint& at) { popUpMenu(which, at); });
    }
}

void TMD5FormQt::addMenuRows(QMenu* menu, TControl which, std::span<const TMenuRow> rows,
                             QActionGroup*& choice) {
    // Neighbouring rows with a mark are one choice: drawn as one, with round marks; a submenu's
    // rows join the choice of the rows before it. A lone row with a mark is a yes-or-no.
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const TMenuRow& row = rows[at];
        if (!row.submenu.empty()) {
            QMenu* submenu = menu->addMenu(QString::fromStdString(MenuTextOf(row)));
            submenu->setObjectName(menu->objectName() + QStringLiteral("More"));
            addMenuRows(submenu, which, row.submenu, choice);
            continue;
        }
        if (row.command == TCommand::Count) {
            menu->addSeparator();
            choice = nullptr;
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(MenuTextOf(row)));
        action->setData(int(row.command));
        action->setCheckable(row.checkable);
        if (InChoice(rows, at)) {
            if (choice == nullptr) choice = new QActionGroup(menu);
            choice->addAction(action);
        }
        // Shown beside the row; the key itself is the window's (setUpKeys), which gives the
        // same command.
        if (const char* key = MenuKeyOf(which, row.command)) {
            action->setShortcut(QKeySequence(QLatin1String(key)));
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(action, &QAction::triggered, this,
                [this, command = row.command] { perform(command); });
    }
}

void TMD5FormQt::popUpMenu(TControl which, const QPoint& at) {
    if (ending_) return;
    auto* shown = static_cast<QListView*>(control(which));
    // Not exec(): the menu is a popup, and its rows' answers come as signals.
    menus_[which == Lists[0] ? 0 : 1]->popup(shown->viewport()->mapToGlobal(at));
}
