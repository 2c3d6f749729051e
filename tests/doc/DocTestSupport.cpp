/*
 * Holds the progress window double's static callbacks, empty until a test sets one.
 */
#include "DocTestSupport.h"

std::function<void(doctest::FakeProgressWindow&)> doctest::FakeProgressWindow::OnReport;
std::function<void(doctest::FakeProgressWindow&)> doctest::FakeProgressWindow::OnDispatch;
