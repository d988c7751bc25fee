#pragma once
// The XML wrappers together: documents, nodes, node lists and their error.

#include "xmlstore/CXmlDocumentWrapper.h"
#include "xmlstore/CXmlError.h"
#include "xmlstore/CXmlNodeListWrapper.h"
#include "xmlstore/CXmlNodeWrapper.h"
#include "xmlstore/XmlNodeRef.h"
