#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace prismara
{

/** A reply handler that hands the reply to one of a screen's member functions, or drops it if
    the screen is gone by the time the reply arrives on the message thread. */
template <typename Screen, typename Reply> auto ReplyTo (Screen* screen, void (Screen::*handle) (const Reply&))
{
    return [safeScreen = juce::Component::SafePointer<Screen> (screen), handle] (const Reply& reply)
    {
        if (auto* alive = safeScreen.getComponent())
            (alive->*handle) (reply);
    };
}

} // namespace prismara
