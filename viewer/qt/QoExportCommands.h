#pragma once
// The desktop side of exporting from the viewer window: the clipboard and the Save
// dialog. What is exported and how it is encoded is decided by the portable export code.

#include <QImage>
#include <string>

#include "color/QoBitmap.h"

class QWidget;

// The export picture as Qt's image: indexed pictures keep their palette as the colour
// table, 24-bit pictures become 32-bit RGB.
QImage QoQImageOfPicture(const TQoBitmap& picture);

void QoCopyPictureToClipboard(const TQoBitmap& picture);
// UTF-8 text.
void QoCopyTextToClipboard(const std::string& text);

// The name the desktop's MIME database gives files of an extension (".png"), empty when
// it knows none.
std::string QoSystemTypeName(const std::string& extension);

// The modal Save dialog for one extension, owned by owner, opening in folder with the
// shown file's name given the new extension. Answers the chosen path (UTF-8), or false
// when the user cancelled.
bool CreateSaveDialog(QWidget* owner, const std::string& folder, const std::string& shownName,
                      const std::string& extension, std::string& chosenPath);
