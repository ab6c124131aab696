#pragma once
// The system object's picture slots: "LoadBitmapFile" (a bitmap file as a
// DIB blob), "LoadMetafile" (an enhanced metafile as a blob), and
// "GetPictureWidth" and "GetPictureHeight" (picture, format) measuring a
// picture blob by its kind.

namespace kernel {
class iSystem_ext;
}

void add_picture_system_slots(kernel::iSystem_ext& system);
