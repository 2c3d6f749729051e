// The two widgets behind a custom window: the frame (window rectangle, border,
// scroll bars, menu bar) and the client area (retained pixels and input).
#pragma once

#include <QWidget>

#include "WinTypes.h"

namespace gui {

class FrameWidget : public QWidget {
public:
    FrameWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    HWND m_hwnd;
};

class ClientWidget : public QWidget {
public:
    ClientWidget(HWND hwnd, QWidget* parent);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    HWND m_hwnd;
};

} // namespace gui
