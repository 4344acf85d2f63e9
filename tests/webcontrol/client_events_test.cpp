// The client's policies that need no page: keys, external protocols, process messages
// and the error page's markup, in process.
#include <gtest/gtest.h>

#include "app/client_handler.h"

namespace {

TEST(ClientPolicies, SpaceIsSwallowedOutsideEditableFieldsWhateverTheEventType) {
  CefRefPtr<ClientHandler> client(new ClientHandler);
  struct Case {
    cef_key_event_type_t type;
    int key;
    bool editable, consumed;
  } cases[] = {
      {KEYEVENT_RAWKEYDOWN, 0x20, false, true},  {KEYEVENT_KEYDOWN, 0x20, false, true},
      {KEYEVENT_KEYUP, 0x20, false, true},       {KEYEVENT_CHAR, 0x20, false, true},
      {KEYEVENT_RAWKEYDOWN, 0x20, true, false},  {KEYEVENT_CHAR, 0x20, true, false},
      {KEYEVENT_RAWKEYDOWN, 0x41, false, false}, {KEYEVENT_RAWKEYDOWN, 0x0d, false, false},
  };
  for (const Case& c : cases) {
    CefKeyEvent event;
    event.type = c.type;
    event.windows_key_code = c.key;
    event.focus_on_editable_field = c.editable ? 1 : 0;
    bool shortcut = false;
    EXPECT_EQ(client->OnPreKeyEvent(nullptr, event, nullptr, &shortcut), c.consumed)
        << "type " << c.type << " key " << c.key << " editable " << c.editable;
    EXPECT_FALSE(shortcut);
  }
}

TEST(ClientPolicies, OnlySpotifyAddressesGoToTheSystem) {
  CefRefPtr<ClientHandler> client(new ClientHandler);
  struct Case {
    const char* url;
    bool before, after;
  } cases[] = {
      {"spotify:track:1", false, true},   {"Spotify:track:1", false, false},  // case-sensitive
      {"xspotify:track:1", false, false}, {"mailto:a@b.c", false, false},
      {"mailto:a@b.c", true, true},  // an allowance the engine gave stays
  };
  for (const Case& c : cases) {
    bool allow = c.before;
    client->OnProtocolExecution(nullptr, c.url, allow);
    EXPECT_EQ(allow, c.after) << c.url;
  }
}

TEST(ClientPolicies, FocusNoticesOfThePageAreTakenOtherMessagesAreNot) {
  CefRefPtr<ClientHandler> client(new ClientHandler);
  EXPECT_TRUE(client->OnProcessMessageReceived(nullptr, PID_RENDERER,
                                               CefProcessMessage::Create("ClientRenderer.FocusedNodeChanged")));
  // False leaves the message unhandled, so the name decides and not the sending process, which is
  // the same in both calls.
  EXPECT_FALSE(client->OnProcessMessageReceived(nullptr, PID_RENDERER, CefProcessMessage::Create("Other.Message")));
}

TEST(ClientPolicies, ErrorPageShowsAddressAndErrorAsText) {
  EXPECT_EQ(ClientHandler::errorPage("http://a.test/x", "net::ERR_NAME_NOT_RESOLVED", -105),
            "<html><body bgcolor=\"white\"><h2>Failed to load URL http://a.test/x with error "
            "net::ERR_NAME_NOT_RESOLVED (-105).</h2></body></html>");
  // The five characters < > & ' " all occur in the input. An ampersand has to be escaped before or
  // together with the others; done last, it would turn "&lt;" into "&amp;lt;".
  EXPECT_EQ(ClientHandler::errorPage("x:<script>a('&')</script>", "\"<b>\"", -2),
            "<html><body bgcolor=\"white\"><h2>Failed to load URL x:&lt;script&gt;a(&#39;&amp;&#39;)&lt;/script&gt; "
            "with error &quot;&lt;b&gt;&quot; (-2).</h2></body></html>");
}

}  // namespace
