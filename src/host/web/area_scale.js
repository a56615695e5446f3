// A picture scaled by area: each pixel of the result the average of the source
// pixels it covers, each weighted by how much of it it covers. Enlarged by a fraction
// this is the "sharp" scaling of emulators (the whole number above, then smoothly
// down), an edge blurred over one pixel at most; reduced, no line of one pixel is
// dropped however small the picture gets. Exact in whole numbers: along a side of
// `sourceSize` pixels scaled to `size`, a source pixel is `size` units long and a
// result pixel `sourceSize`, so that every overlap is whole, and a result is rounded
// half up.

// Along one side: each result pixel's first source pixel and the weights of the
// `span` source pixels from it (0 past the last it covers).
function taps(sourceSize, size) {
  const first = new Int32Array(size);
  let span = 0;
  for (let o = 0; o < size; ++o) {
    first[o] = Math.floor((o * sourceSize) / size);
    span = Math.max(span, Math.floor(((o + 1) * sourceSize - 1) / size) - first[o] + 1);
  }
  const weights = new Int32Array(size * span);
  for (let o = 0; o < size; ++o) {
    const low = o * sourceSize;
    const high = low + sourceSize;
    for (let k = 0; k < span; ++k) {
      const i = first[o] + k;
      weights[o * span + k] = Math.max(0, Math.min(high, (i + 1) * size) - Math.max(low, i * size));
    }
  }
  return { first, weights, span, sourceSize, size };
}

// The result pixels [first, last] whose footprint meets source pixels [from, to).
function covering(side, from, to) {
  const first = Math.floor((from * side.size) / side.sourceSize);
  return [first, Math.min(side.size, Math.ceil((to * side.size) / side.sourceSize)) - 1];
}

export class AreaScale {
  constructor(sourceWidth, sourceHeight, width, height) {
    this.sourceWidth = sourceWidth;
    this.sourceHeight = sourceHeight;
    this.width = width;
    this.height = height;
    this.across = taps(sourceWidth, width);
    this.down = taps(sourceHeight, height);
    this.total = sourceWidth * sourceHeight;
    // The source rows scaled across, three sums a pixel, with room for the taps of
    // weight 0 past the last row.
    this.sums = new Int32Array((sourceHeight + this.down.span) * width * 3);
  }

  // Scales the rectangle { left, top, right, bottom } of `source` (RGBA bytes,
  // sourceWidth wide) that changed into `target` (RGBA bytes, width wide). Answers the
  // rectangle of `target` it wrote.
  scale(source, target, changed) {
    const { across, down, width, sourceWidth, sums, total } = this;
    const [left, right] = covering(across, changed.left, changed.right);
    const [top, bottom] = covering(down, changed.top, changed.bottom);
    const words = new Uint32Array(source.buffer, source.byteOffset, source.length >> 2);
    const stride = width * 3;
    const lastRow = Math.min(this.sourceHeight, down.first[bottom] + down.span);
    for (let row = down.first[top]; row < lastRow; ++row) {
      const line = row * sourceWidth;
      const last = line + sourceWidth - 1;
      for (let x = left, out = row * stride + left * 3; x <= right; ++x, out += 3) {
        let red = 0, green = 0, blue = 0;
        for (let k = 0, at = line + across.first[x], w = x * across.span; k < across.span; ++k, ++at, ++w) {
          const pixel = words[Math.min(at, last)];  // little-endian RGBA
          const weight = across.weights[w];
          red += weight * (pixel & 0xff);
          green += weight * ((pixel >> 8) & 0xff);
          blue += weight * ((pixel >> 16) & 0xff);
        }
        sums[out] = red;
        sums[out + 1] = green;
        sums[out + 2] = blue;
      }
    }
    const half = total >> 1;
    for (let y = top; y <= bottom; ++y) {
      for (let c = left * 3, pixel = (y * width + left) * 4; c <= right * 3; c += 3, pixel += 4) {
        let red = half, green = half, blue = half;
        for (let k = 0, at = down.first[y] * stride + c, w = y * down.span; k < down.span; ++k, at += stride, ++w) {
          const weight = down.weights[w];
          red += weight * sums[at];
          green += weight * sums[at + 1];
          blue += weight * sums[at + 2];
        }
        target[pixel] = Math.floor(red / total);
        target[pixel + 1] = Math.floor(green / total);
        target[pixel + 2] = Math.floor(blue / total);
        target[pixel + 3] = 255;
      }
    }
    return { left, top, right: right + 1, bottom: bottom + 1 };
  }
}
