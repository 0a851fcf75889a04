#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <memory>

#include "Fixtures.h"
#include "UResText.h"

namespace zarn::test {

// A test of the program's window: made on a program folder of its own and shown, as the program
// starts it. The form goes before the folder it works in.
class ShownWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { win::registerWindowClasses(); }

    void SetUp() override {
        form = std::make_unique<win::TForm1>(program.folders());
        ::ShowWindow(form->handle(), SW_SHOW);
    }

    ProgramFolder program;
    std::unique_ptr<win::TForm1> form;
};

}  // namespace zarn::test
