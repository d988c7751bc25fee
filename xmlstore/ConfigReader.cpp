/*
 * Loki's holder creates the single CPropertyDocument with new; each call returns that same object.
 */
#include "xmlstore/ConfigReader.h"

#include <loki/Singleton.h>

namespace {

using ConfigReaderHolder = Loki::SingletonHolder<CPropertyDocument, Loki::CreateUsingNew, Loki::DefaultLifetime>;

}  // namespace

CPropertyDocument& GetConfigReader() { return ConfigReaderHolder::Instance(); }
