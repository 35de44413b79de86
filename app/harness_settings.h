#pragma once
// The harness's view of the settings catalogue: the graphics and display settings described
// and reported to the plug-in, and settings records from the plug-in applied to any item.
class HarnessPlugin;
class RkSettingsCatalogue;

// One record per integer, real or switch item and one per value of an enumeration, for the
// items of the GRAPHICS and DISPLAY groups in catalogue order.
void harnessDescribeSettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin);
// The current value of each of those items (an enumeration whose value has no name is left out).
void harnessReportSettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin);
// Takes records from the plug-in until it gives null; each sets the first item of its key (in
// any group) when the types agree and the item takes the value. The number of records taken.
unsigned harnessApplySettings(const RkSettingsCatalogue& catalogue, HarnessPlugin& plugin);
