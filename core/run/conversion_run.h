#pragma once

#include <string>
#include <string_view>

class ConversionView;
class LabelDictionary;

// Where a run finds its label list and writes its export.
struct RunSettings {
    std::string labelListPath;    // the list file
    std::string exportDirectory;  // ends in '/'
    // <tool>/Projects/LabelNames.list and <tool>/Parsed/, toolDirectory ending in '/'.
    static RunSettings ForToolDirectory(const std::string& toolDirectory);
};

// The export's file name: the input's file name with its extension, plus ".txt".
std::string ExportFileName(std::string_view inputPath);

// One conversion run of the window, from the dialog to the completion message: the dialog
// (starting in dialogDirectory), the busy state, the table opened and locked, its count in
// panel 0, the list loaded into labels and indexed, the export, one row, status text and turn
// per entry, then the closing steps and the Done box. Errors (ZeltError) leave through the
// closing steps: export closed, panel 1 cleared, progress 0, busy left, table closed. labels
// keeps what the run got to, until the next run replaces it.
void RunConversion(ConversionView& view, LabelDictionary& labels,
                   const std::string& dialogDirectory, const RunSettings& settings);

// The window's run: dialog, list and export all found through the tool directory.
void RunConversion(ConversionView& view, LabelDictionary& labels, const std::string& toolDirectory);
