// Answers a toolkit dialog the way a user would, from inside the modal loop
// that shows it: a timer looks for the dialog and acts on it once.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace testsupport {

// Waits, inside the dialog's own modal loop, for a visible top-level widget of
// type T and answers it once. A dialog nobody answers is rejected after a few
// seconds so that a fault fails the test instead of hanging it.
template <class T> class Answer {
public:
    explicit Answer(std::function<void(T*)> act) : m_act(std::move(act)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start(20);
    }
    bool Answered() const { return m_answered; }

private:
    void Poll() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<T*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            if (!m_answered) {
                m_answered = true;
                m_act(dialog);
            } else if (++m_extraPolls > 250) {
                dialog->reject();
            }
            return;
        }
        // A dialog that never comes: give up after a minute. (The first font
        // or file dialog of a process can take seconds on a loaded machine.)
        if (!m_answered && ++m_waits > 3000)
            m_timer.stop();
    }
    std::function<void(T*)> m_act;
    QTimer m_timer;
    bool m_answered = false;
    int m_waits = 0;
    int m_extraPolls = 0;
};

} // namespace testsupport
