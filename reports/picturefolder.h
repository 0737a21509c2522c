#pragma once

#include <QString>

namespace reports {

// The pictures of a saved results file, kept beside it in a folder of their own as a browser
// keeps a saved page's: for "menu.html" the folder "menu_files", pointed at by a relative src.
// Nothing the program writes later (the menu report's img folder) touches them.
//
// The pictures are written into a new hidden folder beside the target; commit() moves them
// into the target folder, each renamed over its old name, so a link in the folder is
// replaced, never written through. A link standing for the folder itself is replaced by a
// real folder. A report that stops before commit() leaves the old folder as it was and
// removes the new one. A file, device or pipe of the folder's name is refused before anything
// is written.
class PictureFolder {
public:
    explicit PictureFolder(const QString& savedFile);
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    // "menu_files" for ".../menu.html".
    static QString folderName(const QString& savedFile);
    // Where picture n is written now, in the new folder.
    QString newPicture(int n);
    // Picture n as the saved file names it: relative to the file's own folder.
    QString src(int n) const;
    // Puts the pictures written so far in the target folder.
    void commit();

private:
    void discard();

    QString target_;     // the folder beside the saved file
    QString name_;       // its name
    QString temporary_;  // the new folder the pictures are written into
    int pictures_ = 0;   // the highest n handed out
};

}  // namespace reports
