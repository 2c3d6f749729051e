// Dialog templates of the address book (144) and the mail address dialog
// (145), and the recipient-class badges (icons 150, 151, 152).
#pragma once

// Registers the templates and the icons with the GUI layer; called once at start-up.
void RegisterAddressBookResources();
