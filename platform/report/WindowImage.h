#pragma once
// View windows print their own image: what the window shows now, on the program's one printer.
class QWidget;

namespace cs::report {

// Prints the window as it shows now, scaled to fit the page of the shared printer (the printer
// set-up chooses it), without asking anything. No printer installed, or one that cannot start,
// is said in a warning and nothing is printed. True when the page went to the printer.
bool printWindowImage(QWidget* window);

} // namespace cs::report
