#pragma once

#include <string>
#include <string_view>

class ConversionView;

// Where a run finds its label list and writes its export.
struct RunSettings {
    std::string labelListPath;    // the list file
    std::string exportDirectory;  // ends in '/'; empty: no export is written
    // <tool>/Projects/LabelNames.list and <tool>/Parsed/, toolDirectory ending in '/'.
    static RunSettings ForToolDirectory(const std::string& toolDirectory);
};

// The export's file name: the input's file name with its extension, plus ".txt".
std::string ExportFileName(std::string_view inputPath);

// One conversion run, from the dialog to the completion message. Errors (ZeltError) leave
// through the closing steps: export closed, panel 1 cleared, progress 0, busy left, table
// closed. The dialog starts in dialogDirectory.
void RunConversion(ConversionView& view, const std::string& dialogDirectory,
                   const RunSettings& settings);

// The window's run: dialog, list and export all found through the tool directory.
void RunConversion(ConversionView& view, const std::string& toolDirectory);
