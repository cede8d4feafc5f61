#pragma once
// Asks the system to write a file's data through to the disk, so rows logged
// before a power cut or a crash of the system are kept. The file is open for
// writing and already flushed by the caller.

class QFile;

namespace FileSync {

void SyncData(QFile &file);

} // namespace FileSync
