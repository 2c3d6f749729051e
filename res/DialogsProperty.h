// Dialog template of the property dialog (133); its ids are in Resource.h.
#pragma once

// Registers the template with the GUI layer; called once at start-up.
void RegisterPropertyDialogResources();
