"""What the Chinese catalogue checks share: OpenCC run over many texts at once, and the
character-by-character report of where a text differs from OpenCC's."""
import subprocess


def convert(config, texts):
    """OpenCC converts line by line, so each text goes in as its lines and comes back
    joined again; one call takes all texts."""
    lines = [line for text in texts for line in text.split("\n")]
    if not lines:
        return []
    out = subprocess.run(["opencc", "-c", config], input="\n".join(lines) + "\n",
                         capture_output=True, text=True, check=True).stdout.split("\n")
    converted, at = [], 0
    for text in texts:
        count = text.count("\n") + 1
        converted.append("\n".join(out[at:at + count]))
        at += count
    return converted


def character_problems(name, key, text, converted, config, allowed):
    """One line per character where `text` differs from OpenCC's `converted`, unless
    allowed(ours, theirs); one line for the whole text when their lengths differ."""
    if text == converted:
        return []
    if len(text) != len(converted):
        return [f"{name}: {key}: {config} gives {converted!r} for {text!r}"]
    return [f"{name}: {key}: {ours} where {config} has {theirs} ({text})"
            for ours, theirs in zip(text, converted)
            if ours != theirs and not allowed(ours, theirs)]
