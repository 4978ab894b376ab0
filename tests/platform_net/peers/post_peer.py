# Test peer for HTTP posts: python3 post_peer.py <port>
#   /echo                 200; the request's content type, authorisation headers, path
#                         and body, one per line ("body:" last, then the body)
#   /refuse               401 every time
#   /refuse-once          401 on the first post, then like /echo
#   /attempts             the number of posts received so far to /refuse and /refuse-once
#   /stall                sends part of an answer, then nothing for a long while
#   /drop                 closes the connection without answering
#   /status500            500 with a short body
# PUT, DELETE and GET are echoed with a first line "method:" + the method; their
# /status500 answers 500 with a short body.
# A request with an absolute address in its request line (as sent to a proxy)
# is answered the same way; its path line shows the whole address.
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

attempts = {'n': 0, 'once': 0}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        self.send_header('Content-Length', str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def echo(self, body):
        lines = [
            'type:' + (self.headers.get('Content-Type') or ''),
            'auth:' + (self.headers.get('Authorization') or ''),
            'proxyauth:' + (self.headers.get('Proxy-Authorization') or ''),
            'path:' + self.path,
            'body:',
        ]
        self.reply(200, '\n'.join(lines).encode() + b'\n' + body)

    def do_POST(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length)
        path = self.path.split('/', 3)[-1] if self.path.startswith('http') else self.path.lstrip('/')
        if path == 'refuse':
            attempts['n'] += 1
            self.reply(401, b'refused', [('WWW-Authenticate', 'Basic realm="peer"')])
        elif path == 'refuse-once':
            attempts['n'] += 1
            attempts['once'] += 1
            if attempts['once'] == 1:
                self.reply(401, b'refused', [('WWW-Authenticate', 'Basic realm="peer"')])
            else:
                self.echo(body)
        elif path == 'attempts':
            self.reply(200, str(attempts['n']).encode())
        elif path == 'stall':
            self.send_response(200)
            self.send_header('Content-Length', '100')
            self.end_headers()
            self.wfile.write(b'partial')
            self.wfile.flush()
            time.sleep(120)
        elif path == 'drop':
            self.close_connection = True
            self.connection.close()
        elif path == 'status500':
            self.reply(500, b'server trouble')
        else:
            self.echo(body)

    def other(self, method):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length)
        if self.path.lstrip('/') == 'status500':
            self.reply(500, b'server trouble')
            return
        lines = ['method:' + method, 'type:' + (self.headers.get('Content-Type') or ''),
                 'path:' + self.path, 'body:']
        self.reply(200, '\n'.join(lines).encode() + b'\n' + body)

    def do_PUT(self):
        self.other('PUT')

    def do_DELETE(self):
        self.other('DELETE')

    def do_GET(self):
        self.other('GET')


ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
