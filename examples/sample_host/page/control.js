// The web control's page: a page of a control gets nativeapp.invokeMethod,
// asyncCallMethod and queryProduct (registration answer 2).
function $(id) { return document.getElementById(id); }
function has(name) { return window.nativeapp && typeof nativeapp[name] === 'function'; }
var pings = 0;

// A persistent cookie: the engine writes it into this control's cookie folder, so the
// count goes on across restarts of the host.
function cookieVisits() {
  var m = /(?:^|;\s*)visits=(\d+)/.exec(document.cookie);
  var n = (m ? parseInt(m[1], 10) : 0) + 1;
  document.cookie = 'visits=' + n + '; expires=Fri, 31 Dec 2038 23:59:59 GMT; path=/';
  return n;
}

var seen = cookieVisits();
$('cookies').textContent = 'This control has been opened ' + seen + ' time(s) (cookie "visits").';
$('product').textContent = has('queryProduct') ? 'nativeapp.queryProduct() = ' + nativeapp.queryProduct()
                                                 : 'nativeapp is not available in this page.';

$('ping').addEventListener('click', function () {
  pings += 1;
  if (!has('invokeMethod')) return;
  var answer = nativeapp.invokeMethod('control', 'ping', String(pings), 0);
  $('pong').textContent = answer ? 'Host: ' + answer : 'The host gave no answer.';
  nativeapp.asyncCallMethod('control', 'pinged', String(pings), 0);
});

// The host's asyncInvokedJSMethod calls the page's global invokeMethod, one way.
window.invokeMethod = function (module, method, params, flag) {
  $('hostnote').textContent = 'Host: ' + module + '.' + method + '(' + params + ')';
  return 'ok';
};

if (has('invokeMethod')) {
  var r = $('ping').getBoundingClientRect();
  nativeapp.invokeMethod('control', 'ready', 'cookieVisits=' + seen + ';ping=' +
                         Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2), 0);
}
