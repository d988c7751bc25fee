#pragma once
// The process-wide factory that makes a database back end by name:
//   std::unique_ptr<CDatabaseLayer> db(DatabaseFactory::Instance().CreateObject("sqlite3"));
// An unknown name throws an exception whose what() is "Unknown Type".

#include "database/CDatabaseLayer.h"

#include <loki/Factory.h>
#include <loki/Singleton.h>
#include <string>

// The factory holds Loki::Functor objects, which live in Loki's small-object allocator:
// the factory must die before that allocator does, or the program aborts at exit.
typedef Loki::SingletonHolder<Loki::Factory<CDatabaseLayer, std::string>, Loki::CreateUsingNew,
                              Loki::LongevityLifetime::DieAsSmallObjectChild>
    DatabaseFactory;

// Registers every back end under its name, in a fixed order. Every program linking
// qv_database has this done before main; calling it again changes nothing.
void RegisterDatabaseBackEnds();
