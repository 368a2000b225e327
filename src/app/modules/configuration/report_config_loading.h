#pragma once

namespace vorda {

// Wires the report settings into sign-in: sign-in loads them through a
// ConfigurationController, which reads them from the back office. The settings drawer
// lives above the sign-in flow, so the program installs this once at start.
void installReportConfigLoading();

} // namespace vorda
