# Writes the frames of the NFC instruction: a phone moves to the scanner's tag, the tag
# answers with waves, a tick confirms. Each frame is an SVG; the renderer joins them.
import sys

W, H = 320, 240

def scanner():
    return '''  <g transform="translate(236 26) scale(0.42)">
    <rect x="-62" y="0" width="124" height="84" rx="20" transform="rotate(-14 0 42)"/>
    <path d="M-40 30h80" transform="rotate(-14 0 42)" stroke-width="5"/>
    <path d="M0 92v28"/>
    <rect x="-96" y="120" width="192" height="70" rx="35"/>
    <circle cx="-58" cy="155" r="14"/>
    <circle cx="58" cy="155" r="14"/>
    <rect x="-44" y="206" width="88" height="200" rx="30"/>
    <path d="M-22 252h44M-22 286h44M-22 320h44M-22 354h44" stroke-width="6"/>
  </g>
  <!-- the tag on the scanner's side -->
  <rect x="196" y="118" width="18" height="26" rx="4" stroke-width="3" fill="#FFFFFF" fill-opacity="0.35"/>
'''

def phone(x):
    return f'''  <g transform="translate({x} 64)">
    <rect x="0" y="0" width="64" height="120" rx="12"/>
    <path d="M24 10h16" stroke-width="4"/>
    <path d="M14 52a24 24 0 0 1 36 0M20 62a14 14 0 0 1 24 0" stroke-width="3.5"/>
    <circle cx="32" cy="72" r="3" fill="#FFFFFF" stroke="none"/>
  </g>
'''

def waves(level):
    out = ''
    for i in range(level):
        r = 7 + 6 * i
        out += (f'  <path d="M{196 - r * 0.5:.1f} {131 - r * 0.87:.1f}a{r} {r} 0 0 0 0 {1.73 * r:.1f}" '
                f'stroke-width="3" stroke-opacity="{0.95 - 0.25 * i:.2f}"/>\n')
    return out

def tick():
    return '  <circle cx="160" cy="206" r="16" fill="#3F67FF" stroke="none"/>\n  <path d="M152 206l6 6 10-12" stroke-width="4"/>\n'

frames = []
for x in [16, 34, 52, 70, 88, 102, 110]:
    frames.append(phone(x))
for level in [1, 2, 3, 3]:
    frames.append(phone(110) + waves(level))
frames += [phone(110) + waves(3) + tick()] * 4

folder = sys.argv[1]
for n, body in enumerate(frames):
    with open(f'{folder}/nfc_{n:02d}.svg', 'w') as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}" '
                'fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round" stroke-linejoin="round">\n'
                + scanner() + body + '</svg>\n')
print(len(frames))
