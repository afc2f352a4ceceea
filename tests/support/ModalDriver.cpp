// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ModalDriver.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {

// Acts on modal windows from timer callbacks, while the test's own call is held in their event
// loop. RunScript stamps each script with currentTest and Advance plays one step per tick;
// StartTest raises the number, so an older script stops at its next tick.
int currentTest = 0;

struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
    int test = 0;
};

void Advance(const std::shared_ptr<Script>& script)
{
    if (script->test != currentTest || script->next >= script->steps.size())
        return;
    // Copied out and counted first, as Advance can run again inside step().
    Step step = script->steps[script->next++];
    QTimer::singleShot(20, [script]() { Advance(script); });
    step();
}

}  // namespace

ModalAnswerer::ModalAnswerer(std::function<void(QWidget*)> answer) : answer_(std::move(answer))
{
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped first, since the answer may run an event loop of its own.
            timer_.stop();
            answered = true;
            answer_(modal);
        }
    });
    timer_.start(5);
}

void StartTest()
{
    ++currentTest;
}

void RunScript(std::vector<Step> steps)
{
    auto script = std::make_shared<Script>();
    script->steps = std::move(steps);
    script->test = currentTest;
    QTimer::singleShot(20, [script]() { Advance(script); });
}

void CloseLeftovers()
{
    while (QWidget* w = QApplication::activeModalWidget()) {
        ADD_FAILURE() << "a modal window was left open: " << w->windowTitle().toStdString();
        w->close();
    }
}

}  // namespace testsupport
