#pragma once

namespace prismara
{

/** True when a connection to the graphical display can be opened. JUCE assumes one and
    crashes without it, so the game asks before JUCE starts. */
bool CanOpenGraphicalDisplay();

} // namespace prismara
