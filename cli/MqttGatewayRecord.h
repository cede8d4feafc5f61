#pragma once
// What a gateway keeps between runs, one file per serial port: the
// installation name it took from a pack the first time (so a pack that is
// silent at a later start does not rename every topic), and every retained
// topic it has published and not emptied since. A topic it no longer serves
// (fewer packs, another name, another set of entities) can then be emptied
// after a restart, which makes Home Assistant remove the entity.
//
// The file is JSON, {"name": ..., "retained": [topics]}, written whole
// through a temporary file so a crash never leaves half of it.

#include <QByteArray>
#include <QString>

#include <set>
#include <utility>

class TMqttGatewayRecord
{
public:
    explicit TMqttGatewayRecord(QString file) : File(std::move(file)) { }

    // The file of a port (a device path or "port N") in the user's data folder.
    static QString FileFor(const QString &port);

    // Reads the file; a missing file is an empty record. An error text when
    // the file exists but cannot be read or is not a record (it then starts empty).
    QString Load();
    // Writes the file when something changed since the last save; an error text when it cannot.
    QString Save();

    QString DerivedName() const { return Name; }
    void SetDerivedName(const QString &name);

    const std::set<QByteArray> &Retained() const { return Topics; }
    void Add(const QByteArray &topic);
    void Remove(const QByteArray &topic);

    QString FileName() const { return File; }

private:
    QString File;
    QString Name;
    std::set<QByteArray> Topics;
    bool Changed = false;
};
