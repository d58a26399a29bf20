#pragma once
#include "platform/db/Database.h"

// The one connection every window shares, reached by the name "Chengsui1.0". The backup window
// disconnects and reconnects it around a restore.
class TDataModuleConnection {
public:
    explicit TDataModuleConnection(const cs::db::Settings& settings);
    // Connects on first use; throws cs::db::DbError when the database cannot be opened.
    void Connect();
    void Disconnect();
    bool Connected() const;
    QString DatabaseFile() const { return m_settings.databasePath; }
    const cs::db::Settings& settings() const { return m_settings; }

private:
    cs::db::Settings m_settings;
};

extern TDataModuleConnection* DataModuleConnection;
