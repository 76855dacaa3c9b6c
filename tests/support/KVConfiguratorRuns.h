#pragma once

// Every test starts with an empty registry, that is, as a first start, so
// creating the main window would run the configurator modally and wait for
// a user. In a test process the modal run is replaced by a counter; tests
// of the configurator drive the dialog itself or install a runner of their
// own (gSetConfiguratorRunner).
namespace kvtest {
// Modal configurator runs replaced so far in this process.
int ConfiguratorRuns();
} // namespace kvtest
