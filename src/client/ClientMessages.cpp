/*
 * Turns a page message into client actions. It decodes the common fields with an empty body,
 * closes the account window when asked, and then dispatches on the event. Only for gotoUrl does it
 * decode the text a second time, with a URL body.
 */
#include "client/BrowserAddress.h"
#include "client/Client.h"
#include "client/ClientMessage.h"
#include "client/ClientShell.h"
#include "platform/Dispatch.h"

namespace orvane {

void Client::handleMessage(const std::string& text) {
    const auto message = json::decode<Message<Empty>>(text);
    if (!message) {
        return;
    }
    // closeWindow is optional, so comparing with true makes both an absent value and false do
    // nothing.
    if (message->closeWindow == true) {
        platform::runOnMain([this] {
            if (auto* current = shell()) {
                current->closeUserWindow();
            }
        });
    }
    switch (message->event) {
        case MessageKind::signedOut:
        case MessageKind::kickedOff:
            logout();
            break;
        case MessageKind::profileUpdated:
        case MessageKind::bindingChanged:
            runOnGuiThread([this] {
                if (auto* current = shell()) {
                    current->reloadClientWeb();
                    current->reloadLibrary();
                }
            });
            break;
        case MessageKind::gotoUrl:
            // Empty accepts any body, so the first decode passed; this one fails when the body
            // lacks a url string, and then nothing opens.
            if (const auto withUrl = json::decode<Message<GotoUrlBody>>(text);
                withUrl && withUrl->body) {
                browseraddress::open(withUrl->body->url);
            }
            break;
        case MessageKind::unknown:
        case MessageKind::signedIn:
        case MessageKind::subscriptionUpdated:
            break;
    }
}

}  // namespace orvane
