#include "DocTestSupport.h"

std::function<void()> doctest::FakeProgressWindow::OnReport;
