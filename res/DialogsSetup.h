// Dialog template of the settings dialog (131).
#pragma once

// Registers the template with the GUI layer; called once at start-up.
void RegisterSetupDialogResources();
