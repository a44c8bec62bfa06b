#pragma once

// Registers the program's compiled-in resources: the icons under ":/interface/resources/",
// ":/services/resources/" and ":/sysevents/resources/", and the settings-dialog
// description ":/other/resources/settings.xml". Call once before they are used.
void initVesprinResources();
