// The phone the browser test plays on, as a browser context's options: a touch screen of the
// phone's size and pixel density, upright or turned on its side.
export function phoneContext(phone, { sideways = false } = {}) {
  return {
    viewport: sideways ? { width: phone.height, height: phone.width } : { width: phone.width, height: phone.height },
    deviceScaleFactor: phone.deviceScaleFactor,
    isMobile: true,
    hasTouch: true,
  };
}
