#pragma once
// The XML wrappers together: documents, nodes, node lists and their error.

#include "xmlstore/XmlDocumentWrapper.h"
#include "xmlstore/XmlError.h"
#include "xmlstore/XmlNodeListWrapper.h"
#include "xmlstore/XmlNodeRef.h"
#include "xmlstore/XmlNodeWrapper.h"
