/*
 * Ties the XML library's start and end to one object's lifetime, turning a failed start into a
 * FatalError.
 */
#include "cgcore/XercesSession.h"

#include "cgcore/FatalError.h"
#include "cgcore/StrX.h"

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

XercesSession::XercesSession()
{
    try {
        xercesc::XMLPlatformUtils::Initialize();
    } catch (const xercesc::XMLException& e) {
        // Throwing here leaves the object unconstructed, so Terminate does not run.
        throw FatalError(FatalError::StandardError,
                         "Error: Exception message: " + StrX(e.getMessage()).str() + "\n");
    }
}

XercesSession::~XercesSession()
{
    xercesc::XMLPlatformUtils::Terminate();
}
