// The web control's page: a page of a control gets nativeapp.invokeMethod,
// asyncCallMethod and queryProduct (registration answer 2).
function $(id) { return document.getElementById(id); }
function has(name) { return window.nativeapp && typeof nativeapp[name] === 'function'; }
var pings = 0;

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
  if (has('asyncCallMethod')) nativeapp.asyncCallMethod('control', 'heard', method, 0);
  return 'ok';
};

// The host answers where this control keeps its cookies. (Cookies are kept for http and
// https pages; this page comes from a pack, so it keeps none itself.)
if (has('invokeMethod')) {
  var r = $('ping').getBoundingClientRect();
  var folder = nativeapp.invokeMethod('control', 'ready', 'ping.at=' + Math.round(r.left + r.width / 2) + ',' +
                                      Math.round(r.top + r.height / 2), 0);
  $('cookies').textContent = 'Cookie folder of this control: ' + folder;
}
