# A bare WebKitGTK view, with no browser around it and no automation: it
# loads one page in a window of the size given and answers the page's own
# file chooser with the files it was last told, as a person's choice. For
# what MiniBrowser under WebDriver cannot do: a window 320 px wide, and files
# picked through the chooser that a click on the page's input opens.
#
#   python3 webkit_view.py URL WIDTH HEIGHT
#
# It reads one request a line, in JSON, and answers each with one line:
#   {"files": [PATH...]}    the files the next chooser is answered with
#   {"script": TEXT}        TEXT run in the page: {"value": ...} or {"error": ...}
#   {"click": [X, Y]}       a click of the first button at X, Y of the page
#   {"snapshot": PATH}      the page as shown, written to PATH as PNG
# and says {"loaded": true} once the page has loaded. It ends with its input.

import json
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('Gtk', '3.0')
gi.require_version('WebKit2', '4.1')
# The snapshot is a cairo surface, which the bindings hand over through
# python3-gi-cairo.
gi.require_foreign('cairo')
from gi.repository import Gdk, GLib, Gtk, WebKit2  # noqa: E402

url, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
chosen = []
window = Gtk.Window()
window.set_default_size(width, height)
view = WebKit2.WebView()
window.add(view)


def answer(message):
    sys.stdout.write(json.dumps(message) + '\n')
    sys.stdout.flush()


def choose(_view, request):
    request.select_files(chosen)
    return True


def loaded(_view, event):
    if event == WebKit2.LoadEvent.FINISHED:
        answer({'loaded': True})


def evaluated(source, result, _data):
    try:
        value = source.evaluate_javascript_finish(result)
        answer({'value': None if value.is_undefined() else json.loads(value.to_json(0))})
    except GLib.Error as error:
        answer({'error': error.message})
    except Exception as error:  # noqa: BLE001 - any failure is the request's answer
        answer({'error': repr(error)})


def snapshot_taken(source, result, path):
    try:
        source.get_snapshot_finish(result).write_to_png(path)
        answer({'value': None})
    except GLib.Error as error:
        answer({'error': error.message})
    except Exception as error:  # noqa: BLE001 - any failure is the request's answer
        answer({'error': repr(error)})


# The press and the release that a mouse's click gives the view.
def click(x, y):
    pointer = Gdk.Display.get_default().get_default_seat().get_pointer()
    for kind in (Gdk.EventType.BUTTON_PRESS, Gdk.EventType.BUTTON_RELEASE):
        event = Gdk.Event.new(kind)
        event.button.window = view.get_window()
        event.button.send_event = True
        event.button.x = float(x)
        event.button.y = float(y)
        event.button.button = 1
        event.button.time = Gtk.get_current_event_time()
        event.set_device(pointer)
        view.event(event)


def request(_channel, _condition):
    line = sys.stdin.readline()
    if not line:
        Gtk.main_quit()
        return False
    asked = json.loads(line)
    if 'files' in asked:
        chosen[:] = asked['files']
        answer({'value': None})
    elif 'click' in asked:
        click(*asked['click'])
        answer({'value': None})
    elif 'script' in asked:
        view.evaluate_javascript(asked['script'], -1, None, None, None, evaluated, None)
    elif 'snapshot' in asked:
        view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, snapshot_taken,
                          asked['snapshot'])
    return True


view.connect('run-file-chooser', choose)
view.connect('load-changed', loaded)
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.IO_IN | GLib.IO_HUP, request)
window.show_all()
view.load_uri(url)
Gtk.main()
