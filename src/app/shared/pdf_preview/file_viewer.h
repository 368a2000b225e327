#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace vorda {

// Shows a file the station wrote (a preview PDF) to the operator. Screens reach it through
// fileViewer(); tests put their own in its place.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // True when the file was handed to a viewer; does not wait for the viewer to close.
    virtual QCoro::Task<bool> open(QString path) = 0;
};

// Opens a file with the program the desktop associates with it.
class SystemFileViewer : public FileViewer {
public:
    QCoro::Task<bool> open(QString path) override;
};

// The app-wide viewer: a SystemFileViewer made on first use unless one was put in place.
FileViewer &fileViewer();
// Puts viewer in place of the app-wide one (null: back to the default on next use) and
// gives back the one it replaced.
std::unique_ptr<FileViewer> replaceFileViewer(std::unique_ptr<FileViewer> viewer);

} // namespace vorda
