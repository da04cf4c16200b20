#include "App/Main.h"

START_JUCE_APPLICATION (vantorApplication)
