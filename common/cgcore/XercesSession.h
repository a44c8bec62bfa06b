#pragma once

// Keeps the XML library initialised for its lifetime. main holds one for the whole
// run and destroys it only after every parsed document has been released.
class XercesSession
{
public:
    XercesSession();
    ~XercesSession();
    XercesSession(const XercesSession&) = delete;
    XercesSession& operator=(const XercesSession&) = delete;
};
