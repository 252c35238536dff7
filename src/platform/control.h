#pragma once
// The controls of the main window. Each comment gives the name the window's
// form gave the control; the error report still names the handlers after it
// (for example "PushButton7_Click" for the start button).
namespace platform {

enum class Control {
  Window,                  // Form: the window's own background
  SaveOptionFrame,         // Frame5: the "Save Option" group
  OutputFolderFrame,       // Frame1: holds the folder box and the browse button
  OutputFolderBox,         // Text3
  BrowseButton,            // PushButton4: "..."
  SaveToFolderOption,      // Option1: "Save results to this folder:"
  SaveBesideSourceOption,  // Option2: "Save results in folder of original file"
  HelpButton,              // PushButton16: "Help"
  FileList,                // ListView1
  ProgressBar,             // ProgressBar1
  AddFilesButton,          // PushButton1: "Add PSD File(s)"
  AddFolderButton,         // PushButton6: "Add All PSD File(s) In Folder"
  ClearListButton,         // PushButton5: "Clear List"
  LoadSamplesButton,       // PushButton9: "Load Sample/Example Files"
  StartButton,             // PushButton7: "Start Converting"
};

}  // namespace platform
