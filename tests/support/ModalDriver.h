// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drivers for tests that open modal windows: the modal loop holds the test's
// own code, so what happens inside it is scheduled on timers beforehand.
#include <QTimer>
#include <QWidget>

#include <stdexcept>
#include <string>

#include <functional>
#include <vector>

namespace testsupport {

// Answers the first modal window that opens, from inside its own loop; gives
// up quietly when destroyed, so a window that never opens cannot leave a
// stray answer behind for a later test.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<void(QWidget*)> answer);
    bool answered = false;

private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
};

using Step = std::function<void()>;

// Runs the steps one by one, 20 ms apart, so that what a step posts (a focus
// move) is handled before the next one looks. The next step is scheduled
// before a step runs, because a step may open a modal dialog and stay inside
// its event loop until a later step closes it. Steps still waiting when
// StartTest is called again are dropped, so a test that failed half-way never
// runs its leftovers in a later one.
void RunScript(std::vector<Step> steps);
void StartTest();

// Closes every modal window still open, reporting each as a failure, so a
// broken test fails instead of hanging.
void CloseLeftovers();

// A control of a window, found by its object name.
template <class T>
T* Control(const QObject* window, const char* name)
{
    T* control = window->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw std::runtime_error(std::string("no control ") + name);
    return control;
}

}  // namespace testsupport
