#pragma once
// The process-wide reader of the per-user config.xml. It is created and loaded at its
// first use and answers with that content for the rest of the run (values set through
// the configuration writer show only from the next run on). It is destroyed by an exit
// handler; a use after that raises std::logic_error "Dead Reference Detected".

#include "xmlstore/CPropertyDocument.h"

CPropertyDocument& GetConfigReader();
