#pragma once

#include "App/MainComponent.h"
#include "ScopedBaseURL.h"
#include "ScriptedServer.h"
#include "UserInput.h"

#include <gtest/gtest.h>

#include <memory>

namespace prismara
{

/** The game's whole content in a window of its own, as the game's window holds it, talking to
    a scripted server; a test logs in as it needs. */
class GameWindow : public ::testing::Test
{
protected:
    GameWindow() : main (std::make_unique<MainContentComponent>()), window (std::make_unique<TestWindow> (*main)) {}

    ~GameWindow() override
    {
        window = nullptr;
        main = nullptr;
    }

    ScriptedServer server;
    ScopedBaseURL baseURL{ server.baseURL() };
    std::unique_ptr<MainContentComponent> main;
    std::unique_ptr<TestWindow> window;
};

} // namespace prismara
