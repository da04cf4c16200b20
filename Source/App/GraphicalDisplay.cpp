#include "App/GraphicalDisplay.h"

// Kept apart from the JUCE headers: Xlib's macros (None, Bool, Status) clash with their names.
#include <X11/Xlib.h>

namespace prismara
{

bool CanOpenGraphicalDisplay()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    XCloseDisplay (display);
    return true;
}

} // namespace prismara
