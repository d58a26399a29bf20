#include "frame/DataModule.h"

TDataModuleConnection* DataModuleConnection = nullptr;

TDataModuleConnection::TDataModuleConnection(const cs::db::Settings& settings) : m_settings(settings) {}

void TDataModuleConnection::Connect()
{
    if (!Connected())
        cs::db::openConnection(m_settings.databasePath);
}

void TDataModuleConnection::Disconnect() { cs::db::closeConnection(); }

bool TDataModuleConnection::Connected() const { return cs::db::isOpen(); }
