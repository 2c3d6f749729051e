// Registers every resource of the program with the GUI layer, once, before the
// first window is made. Later registrations of other parts (the progress and
// load-error dialogs) are independent of this one.
#pragma once

void RegisterProgramResources();
