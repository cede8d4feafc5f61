/*
 * Gathers the files this run will write and returns the first writability error found, or an empty
 * text.
 */
#include "cli/CliOutputFiles.h"

#include "platform/RegularFile.h"

namespace CliOutputFiles {

QString Check(const RCliOptions &o)
{
    QStringList files;
    // Only download and params save write the File option; for other commands it goes unchecked.
    const bool writesFile =
        o.Command == TCliCommand::Download || (o.Command == TCliCommand::Params && o.Action == TCliAction::Save);
    if (writesFile)
        files << o.File;
    if (!o.CsvFile.isEmpty())
        files << o.CsvFile;
    for (const QString &file : files) {
        if (QString error = RegularFile::CheckWritable(file); !error.isEmpty())
            return error;
    }
    return {};
}

} // namespace CliOutputFiles
