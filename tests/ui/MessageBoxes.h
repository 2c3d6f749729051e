// Records the message boxes the program shows, headless, and answers each
// with its default button as a user pressing Enter would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>
#include <vector>

namespace uitest {

// Every message box shown while it lives, answered with its default button.
class MessageBoxes {
public:
    struct Shown {
        std::string text;
        QMessageBox::Icon icon;
    };
    MessageBoxes() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || box->property("qs_answered").toBool())
                    continue;
                box->setProperty("qs_answered", true);
                shown.push_back({box->text().toStdString(), box->icon()});
                if (QAbstractButton* b = box->defaultButton())
                    b->click();
                else
                    box->buttons().value(0)->click();
            }
        });
        m_timer.start(10);
    }
    std::vector<Shown> shown;

private:
    QTimer m_timer;
};

} // namespace uitest
