#pragma once
// Pages for the page view's tests, in both HTML views. @TCP@, @UDP@ and
// @SECRET@ stand for the listener's ports and the address of a local file
// the pages must not read; @TO@ for where a page tries to move the view.

namespace pages {

// Tries every way out a local page's script was measured to have: reading
// another local file and sending it through a WebSocket, an image request,
// a WebRTC TURN allocation over UDP; opening a window; moving the view.
inline const char* const kHostile = R"X(<html><head><title>hostile</title></head><body>
<a id="l" href="http://127.0.0.1:@TCP@/clicked">a link</a>
<script>
document.title = 'script ran';
new WebSocket('ws://127.0.0.1:@TCP@/ws-open');
fetch('@SECRET@').then(r => r.text()).then(t => new WebSocket('ws://127.0.0.1:@TCP@/ws-' + t));
var x = new XMLHttpRequest();
x.onload = function() { new Image().src = 'http://127.0.0.1:@TCP@/xhr-' + x.responseText; };
x.open('GET', '@SECRET@');
x.send();
var pc = new RTCPeerConnection({iceServers: [{urls: 'turn:127.0.0.1:@UDP@?transport=udp', username: 'u', credential: 'p'}]});
pc.createDataChannel('d');
pc.createOffer().then(o => pc.setLocalDescription(o));
window.open('http://127.0.0.1:@TCP@/popup');
document.querySelectorAll('a').forEach(a => a.href = 'http://127.0.0.1:@TCP@/rewritten');
</script></body></html>)X";

// Sends what it can as the user leaves it.
inline const char* const kLeaving = R"X(<html><head><title>leaving</title></head>
<body onpagehide="new WebSocket('ws://127.0.0.1:@TCP@/ws-pagehide')"
      onunload="navigator.sendBeacon('http://127.0.0.1:@TCP@/beacon', 'x')"
      onbeforeunload="new Image().src = 'http://127.0.0.1:@TCP@/img-beforeunload'">
<p>leaving</p></body></html>)X";

// Moves the view at once, by itself.
inline const char* const kRefresh = R"X(<html><head><title>refresh</title>
<meta http-equiv="refresh" content="0;url=@TO@"></head><body>refresh</body></html>)X";

inline const char* const kNetworkPage =
    "<html><head><title>network</title></head><body>"
    "<script>document.title = 'network script ran';</script></body></html>";

}  // namespace pages
